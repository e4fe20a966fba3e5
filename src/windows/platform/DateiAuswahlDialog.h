// Module DateiAuswahlDialog: the program's open and save file dialog.
#pragma once

#include <QString>

// Shows the open dialog, or the save dialog when SaveDialog is true, and returns the chosen full
// path; the empty text when nothing was chosen.
//  Filter: a single pattern ("*.obd2met"), or a list of description NUL pattern NUL ... NUL;
//          empty: "Alle Dateien" with "*.*". Patterns of one type are separated by ";".
//  DefaultExtension: added to a typed name without one; from a pattern the part after its last
//          ".", none for "*.*" or empty.
//  InitialFolder: where the dialog opens; empty: the current directory, also written back.
//  Title: empty after trimming: the chosen language's title of the dialog kind, Text::OpenFileTitle (open)
//          or 837 (save).
//  FilterIndex: 1-based type shown first; 0 (or a number without a type) shows the first.
//  FileName: preset name; may be empty.
//  ReadOnly, ShortPath: set only when a file was chosen (ShortPath is the full path here).
//  ErrorCode: set only when nothing was chosen; 0 = the user cancelled.
//  ConfirmOverwrite: the save dialog asks before it returns an existing file; a caller that asks
//          its own question turns it off.
QString ShowFileDialog(const QString &Filter, const QString &DefaultExtension, QString &InitialFolder,
                       const QString &Title, qint32 FilterIndex, const QString &FileName, bool &ReadOnly,
                       QString &ShortPath, quint32 &ErrorCode, bool SaveDialog, bool ConfirmOverwrite = true);

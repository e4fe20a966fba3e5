// Per-user settings store: application "Kelvaro", section "Properties", keys not case-sensitive.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Settings {

// The stored text of key, or def when the key is absent.
QString get(const QString &key, const QString &def = QString());
// Stores value under key and writes it to disk at once.
void save(const QString &key, const QString &value);
void remove(const QString &key);
// A stored list (comma-separated in the file); a single text reads as a list of one. An empty
// list removes the key.
QStringList getList(const QString &key);
void saveList(const QString &key, const QStringList &values);
// Removes every key of the section (a fresh store, whose earlier failure is forgotten).
void clearAll();

// The store's file ("~/.config/Kelvaro/Kelvaro.ini").
QString fileName();
// Why the store's file cannot keep what is saved, as far as the rights and the disk's room tell
// without writing anything (the system's words: "Permission denied"); nothing when it can.
std::optional<QString> whyNotStorable();
// A save or removal that did not reach the disk is kept for the session all the same, and its
// reason said once: the first ask after it gives the reason, every later one nothing.
std::optional<QString> storeFailureToTell();
// Called at the first save or removal that does not reach the disk.
void onStoreFailure(std::function<void()> f);
// Rises with every save, removal and clearing through this store: a reader that asks on every
// answer may keep what it read while the number stays the same.
quint64 generation();

// A layer in front of the store for one run of a program that must leave the user's settings as
// they are: a session value is read before the stored one, and while changes are kept in memory,
// saves and removals go to the layer instead of the disk; otherwise a save or removal of a key
// drops its session value, so that what the disk then holds is read. Both rise the generation.
void setSessionValue(const QString &key, const QString &value);
void keepChangesInMemory(bool inMemory);
// Drops the layer: the store reads and writes the disk again. clearAll() drops it too.
void endSession();

// The platform's Boolean texts.
QString boolText(bool value);
// Reads a stored flag the way the original store did: "True"/"False" in any case, or a number (0 = False).
bool toBool(const QString &text, bool fallback = false);

} // namespace Settings

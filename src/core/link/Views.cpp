/*
 * Keeps one program-wide slot per observer role and routes every lookup through it, so callers get
 * the installed view or that role's default.
 */
#include "link/Views.h"

#include "link/ViewSlot.h"

namespace {

ViewSlot<Presenter> g_presenter;
ViewSlot<ConnectionEvents> g_connection;
ViewSlot<AnswerEvents> g_answers;

} // namespace

namespace Views {

Presenter &presenter() { return g_presenter.get(); }
ConnectionEvents &connection() { return g_connection.get(); }
AnswerEvents &answers() { return g_answers.get(); }

void install(Presenter *view) { g_presenter.installed = view; }
void install(ConnectionEvents *view) { g_connection.installed = view; }
void install(AnswerEvents *view) { g_answers.installed = view; }

// Compares pointers first, so a view that was already replaced cannot evict its successor.
void remove(Presenter *view) { g_presenter.remove(view); }
void remove(ConnectionEvents *view) { g_connection.remove(view); }
void remove(AnswerEvents *view) { g_answers.remove(view); }

} // namespace Views

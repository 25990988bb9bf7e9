// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Clorvane;
class QAction;
class QPlainTextEdit;

// The real main window driven the way a user drives it, for the window
// benchmarks: menu entries are triggered and the file dialog is answered.
namespace BenchWindow {

QPlainTextEdit* editor(Clorvane& window);
QAction* entry(Clorvane& window, const char* name);

// Shows the window and waits until it has been painted once.
void show(Clorvane& window);

// Lets queued layout and paint events run, so that a text set is also shown.
void settle();

// "&Charger un document .sec" of `path`, answered in the file dialog. Returns
// the nanoseconds from the dialog's acceptance to the text shown.
qint64 loadThroughMenu(Clorvane& window, const QString& path);

// The process's peak resident memory so far, in KiB (-1 when unknown).
qint64 peakResidentKiB();

} // namespace BenchWindow

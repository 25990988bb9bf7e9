/*
 * Gives showModal() an empty body, so calling it shows nothing.
 */
#include "frmAbout.h"

namespace frmAbout {
void showModal(QWidget*) {}
}

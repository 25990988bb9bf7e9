#pragma once

class QWidget;

// Temporary entry point, replaced by the About box itself.
namespace frmAbout {
void showModal(QWidget* parent);
}

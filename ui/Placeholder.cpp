namespace ui_placeholder {}

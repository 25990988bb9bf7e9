namespace commands_placeholder {}

namespace framework_placeholder {}

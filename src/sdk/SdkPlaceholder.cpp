namespace sdk_placeholder {}

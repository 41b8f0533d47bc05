namespace devserver {}

// Not built: what the layer check must refuse.
bool Crossed(int mode) { return mode == OneFile; }

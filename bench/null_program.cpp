// A program that does nothing, linked statically: the floor the start-up of
// sonvia-cmd is measured against.
int main() { return 0; }

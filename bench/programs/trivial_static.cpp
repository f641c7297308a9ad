// Does nothing: what starting one static program costs, the floor of a run that starts
// one interpreter per folder.
int main() { return 0; }

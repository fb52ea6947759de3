// The link check's program: it only has to link, never to run.
int main() { return 0; }

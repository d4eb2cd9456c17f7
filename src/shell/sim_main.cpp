// The headless runner.
int main() { return 0; }

// Placeholder: the terminal start-up replaces this.
int main() { return 2; }

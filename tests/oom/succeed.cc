// A program for the hand-off that ends at once with status 0.
int main() { return 0; }

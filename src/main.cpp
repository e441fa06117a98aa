#include "start_up.h"

int main() { return velotrak::start_up(); }

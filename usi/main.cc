#include <iostream>

// Placeholder entry until the USI front end lands.
int main() {
  std::cout << "dravik: the USI front end is not built yet" << std::endl;
  return 0;
}

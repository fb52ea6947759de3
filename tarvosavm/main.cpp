// tarvosavm: the process entry of the VM's executables. Linux hands over argv already split, so
// every argument reaches the launch as given.
#include "tarvosa/launch.h"

int main(int argc, char** argv) {
  // Words the native layers receive; nothing in the VM reads them.
  TarvosaLauncherArgs args = {{0, 1}};
  return tarvosaVM_launch(argc, argv, &args);
}

/*
 * Runs the host application; run's result becomes the process exit status.
 */
#include "app.h"

int main() {
  return vantle_lib::run();
}

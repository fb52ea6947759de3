package prog;

// Targets of the reflection natives' tests: methods over each primitive type, a method that
// throws, constructors, virtual dispatch through a subclass, and a class whose initializer runs
// or fails on the first reflective call.
class Reflected {
  static int initialized;
  int value;

  static {
    initialized = 7;
  }

  Reflected() {
    value = 1;
  }

  Reflected(int v) {
    if (v < 0) throw new ArithmeticException("negative");
    value = v;
  }

  static long sum(int a, long b) {
    return a + b;
  }

  static double half(double d) {
    return d / 2;
  }

  static float twice(float f) {
    return f * 2;
  }

  static char next(char c) {
    return (char) (c + 1);
  }

  static boolean not(boolean b) {
    return !b;
  }

  static int divide(int a, int b) {
    return a / b;
  }

  static Object same(Object o) {
    return o;
  }

  static int initializedValue() {
    return initialized;
  }

  int plus(int d) {
    return value + d;
  }
}

class ReflectedChild extends Reflected {
  @Override
  int plus(int d) {
    return value * 100 + d;
  }
}

class ReflectedFailing {
  static int x = 1 / zero();

  static int zero() {
    return 0;
  }

  static int get() {
    return x;
  }
}

package bench;

// Calls: recursive Fibonacci, two static calls, a compare and an add per step.
final class Fib {
  static int fib(int n) {
    return n < 2 ? n : fib(n - 1) + fib(n - 2);
  }

  static int run(int n) {
    return fib(n);
  }
}

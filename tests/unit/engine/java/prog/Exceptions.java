package prog;

// Exceptions thrown by bytecode and by the VM, caught in the same frame and frames below,
// finally blocks on every way out, rethrows and handlers nested in handlers.
final class Exceptions {
  static class Fault extends RuntimeException {
    final int code;

    Fault(String message, int code) {
      super(message);
      this.code = code;
    }
  }

  static class Checked extends Exception {
    Checked(String message) {
      super(message);
    }
  }

  static class Holder {
    int value;

    int get() {
      return value;
    }
  }

  static int zero = 0;
  static Holder none = null;

  static int divide(int a, int b) {
    return a / b;
  }

  // Three frames without handlers between the throw and the catch.
  static int deep(int n) {
    if (n == 0) throw new Fault("deep", 7);
    return deep(n - 1) + 1;
  }

  static int withFinally(int n) {
    try {
      return deep(n);
    } finally {
      Out.line("finally", n);
    }
  }

  static int finallyOverrides() {
    try {
      throw new Fault("lost", 1);
    } finally {
      return 42;
    }
  }

  static synchronized void raiseLocked() {
    Out.line("locked", Out.holds(Exceptions.class));
    Out.raise("locked");
  }

  static void checked(boolean fail) throws Checked {
    if (fail) throw new Checked("checked");
  }

  static int main() {
    try {
      divide(1, zero);
    } catch (ArithmeticException e) {
      Out.caught("idiv", e);
    }
    try {
      long l = 5L % (long) zero;
      Out.line("not reached", l);
    } catch (ArithmeticException e) {
      Out.caught("lrem", e);
    }
    try {
      Out.line("not reached", none.value);
    } catch (NullPointerException e) {
      Out.caught("getfield", e);
    }
    try {
      none.value = 3;
    } catch (NullPointerException e) {
      Out.caught("putfield", e);
    }
    try {
      none.get();
    } catch (NullPointerException e) {
      Out.caught("invokevirtual", e);
    }
    try {
      int[] a = new int[3];
      a[5] = 1;
    } catch (ArrayIndexOutOfBoundsException e) {
      Out.caught("iastore", e);
    }
    try {
      RuntimeException r = null;
      throw r;
    } catch (NullPointerException e) {
      Out.caught("athrow", e);
    }
    try {
      withFinally(3);
    } catch (Fault f) {
      Out.caught("deep", f);
      Out.line("code", f.code);
    }
    Out.line("overrides", finallyOverrides());
    try {
      checked(false);
      checked(true);
    } catch (Checked c) {
      Out.caught("checked", c);
    }
    Out.line("nested", nested());
    Out.line("rethrown", rethrown());
    Out.line("loop", loop());
    try {
      replaced();
    } catch (RuntimeException e) {
      Out.caught("replaced", e);
    }
    Throwable cause = new Fault("inner", 2);
    RuntimeException outer = new RuntimeException("outer", cause);
    Out.line("cause", outer.getCause() == cause);
    try {
      throw new StackOverflowError();
    } catch (Error e) {
      Out.caught("error", e);
    }
    try {
      Out.raise("from native");
    } catch (IllegalArgumentException e) {
      Out.caught("native", e);
    }
    try {
      raiseLocked();
    } catch (IllegalArgumentException e) {
      Out.caught("native locked", e);
      Out.line("released", Out.holds(Exceptions.class));
    }
    return 0;
  }

  // A handler that throws into an enclosing handler of the same method.
  static int nested() {
    int r = 0;
    try {
      try {
        r += divide(10, zero);
      } catch (ArithmeticException e) {
        r += 1;
        throw new Fault("from handler", 5);
      } finally {
        r += 10;
      }
    } catch (Fault f) {
      r += 100 * f.code;
    }
    return r;
  }

  static int rethrown() {
    try {
      try {
        deep(2);
      } catch (Fault f) {
        throw f;
      }
    } catch (RuntimeException e) {
      return ((Fault) e).code;
    }
    return -1;
  }

  // Exceptions caught inside a loop: the operand stack is emptied at each landing.
  static int loop() {
    int caught = 0;
    int[] small = new int[2];
    for (int i = 0; i < 6; i++) {
      try {
        small[i] += divide(6, i - 3);
      } catch (ArithmeticException e) {
        caught += 10;
      } catch (ArrayIndexOutOfBoundsException e) {
        caught += 1;
      }
    }
    return caught + small[0] + small[1];
  }

  static void replaced() {
    try {
      throw new Fault("first", 1);
    } finally {
      none.get();
    }
  }
}

package prog;

// Class initialisation: superclass first, on the first active use only, constants without
// initialisation, recursive requests from the initialising thread, and failures: the first
// use gets ExceptionInInitializerError (an Error passes unwrapped), every later one
// NoClassDefFoundError.
final class InitOrder {
  static boolean fail = true;

  static class Top {
    static int topValue = trace("Top", 1);
  }

  static class Middle extends Top {
    static final int CONSTANT = 99;
    static int middleValue = trace("Middle", 2);
  }

  static class Bottom extends Middle {
    static int bottomValue = trace("Bottom", 3);

    static void touch() {
      Out.line("touch");
    }
  }

  interface Lazy {
    int LAZY = trace("Lazy", 4);
  }

  static class Implementor implements Lazy {
    static int own = trace("Implementor", 5);
  }

  // A reads B during its initialisation, and B reads A while A is being initialised.
  static class A {
    static int a1 = 10;
    static int fromB = B.b;
    static int a2 = 20;
  }

  static class B {
    static int b = A.a1 + A.a2 + 1;
  }

  static class Bad {
    static int value = explode();

    static int explode() {
      if (fail) throw new IllegalStateException("boom");
      return 1;
    }
  }

  static class BadChild extends Bad {
    static int child = trace("BadChild", 6);
  }

  static class BadError {
    static {
      if (fail) throw new InternalError("error in init");
    }

    static int value = 3;
  }

  static class Counter {
    static int count;

    static {
      count = trace("Counter", 7);
    }

    int id = ++count;
  }

  static int trace(String name, int v) {
    Out.line("init", name);
    return v;
  }

  static int main() {
    Out.line("constant", Middle.CONSTANT);
    Out.line("middle", Middle.middleValue);
    Bottom.touch();
    Out.line("bottom", Bottom.bottomValue);
    Out.line("implementor", Implementor.own);
    Out.line("lazy", Lazy.LAZY);
    Out.line("fromB", A.fromB);
    Out.line("b", B.b);
    new Counter();
    Out.line("counter", new Counter().id);
    for (int i = 0; i < 2; i++) {
      try {
        Out.line("bad", Bad.value);
      } catch (Throwable t) {
        Out.caught("bad", t);
        if (t.getCause() != null) Out.caught("cause", t.getCause());
      }
    }
    try {
      Out.line("badChild", BadChild.child);
    } catch (Throwable t) {
      Out.caught("badChild", t);
    }
    for (int i = 0; i < 2; i++) {
      try {
        Out.line("badError", BadError.value);
      } catch (Throwable t) {
        Out.caught("badError", t);
      }
    }
    return 0;
  }
}

package stack;

import sun.reflect.CallerSensitive;

/** Callers of the caller-class protocol, directly and through stand-ins of reflection. */
public class Callers {
  @CallerSensitive
  static Class<?> whoCalls() {
    return Reflection.getCallerClass();
  }

  static Class<?> notSensitive() {
    return Reflection.getCallerClass();
  }

  public static Class<?> direct() {
    return whoCalls();
  }

  public static Class<?> unmarked() {
    return notSensitive();
  }

  public static Class<?> notFromReflection() {
    return Probe.callerClass(-1);
  }

  public static Class<?> depth(int depth) {
    return Invoker.depth(depth);
  }

  public static Class<?>[] context() {
    return Invoker.context();
  }

  public static Object currentLoader() {
    return Probe.currentLoader();
  }
}

/** Calls a caller-sensitive method through the stand-ins of Method.invoke and an accessor. */
class Front {
  public static Class<?> reflected() {
    return Invoker.invoke();
  }
}

class Invoker {
  static Class<?> invoke() {
    return new Accessor().call();
  }

  static Class<?> depth(int depth) {
    return Reflection.getCallerClass(depth);
  }

  static Class<?>[] context() {
    return Probe.classContext();
  }
}

class Accessor extends AccessorBase {
  Class<?> call() {
    return Callers.whoCalls();
  }
}

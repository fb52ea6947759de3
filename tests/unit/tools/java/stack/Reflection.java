package stack;

import sun.reflect.CallerSensitive;

/** Stand-in of the class library's Reflection: the natives of the caller-class protocol. */
public final class Reflection {
  @CallerSensitive
  public static native Class<?> getCallerClass();

  public static native Class<?> getCallerClass(int depth);
}

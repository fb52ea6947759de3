package stack;

/** Natives that the test binds to stand-ins of JNI stubs, each calling one VM entry. */
public final class Probe {
  public static native Class<?> callerClass(int depth);

  public static native Class<?>[] classContext();

  public static native Object currentLoader();

  public static native Object latestUserLoader();

  /** The access controller's doPrivileged: the caller's frame is the one marked. */
  public static native Object doPrivileged(Object action, Context context, boolean wrap);

  public static native Context stackContext();

  public static native int privilegedIndex();

  public static native void setDomain(Class<?> cls, Domain domain);
}

package bench;

/** Java calls a native that calls back into Java with CallIntMethod, size times. */
final class JniCall {
  static {
    System.loadLibrary("jnibench");
  }

  private int base = 1;

  int plus(int i) {
    return base + i;
  }

  static native int callPlus(JniCall target, int i);

  static int run(int size) {
    JniCall target = new JniCall();
    int sum = 0;
    for (int i = 0; i < size; i++) sum += callPlus(target, i);
    return sum;
  }
}

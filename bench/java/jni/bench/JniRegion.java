package bench;

/** A native copies 4 KiB of an int[] out with GetIntArrayRegion, size times. */
final class JniRegion {
  static {
    System.loadLibrary("jnibench");
  }

  static native int copyOut(int[] array, int round);

  static int run(int size) {
    int[] array = new int[1024];
    for (int i = 0; i < array.length; i++) array[i] = i;
    int sum = 0;
    for (int i = 0; i < size; i++) sum += copyOut(array, i);
    return sum;
  }
}

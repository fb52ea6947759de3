package prog;

// Arrays of every element type: defaults, stores that narrow, lengths, multi-dimensional and
// large (block-tree) arrays, and the exceptions of creation, access and reference stores.
final class ArrayKinds {
  static int main() {
    primitives();
    references();
    large();
    failures();
    return 0;
  }

  static void primitives() {
    boolean[] z = new boolean[3];
    byte[] b = new byte[3];
    char[] c = new char[3];
    short[] s = new short[3];
    int[] i = new int[3];
    long[] j = new long[3];
    float[] f = new float[3];
    double[] d = new double[3];
    z[1] = true;
    b[1] = (byte) 200;
    c[1] = (char) 0xffff;
    s[1] = (short) 0x8000;
    i[1] = Integer.MIN_VALUE;
    j[1] = Long.MIN_VALUE + 1;
    f[1] = -1.5f;
    d[1] = 1e300;
    for (int k = 0; k < 3; k++) {
      Out.print(z[k]);
      Out.print(' ');
      Out.print(b[k]);
      Out.print(' ');
      Out.print((int) c[k]);
      Out.print(' ');
      Out.print(s[k]);
      Out.print(' ');
      Out.print(i[k]);
      Out.print(' ');
      Out.print(j[k]);
      Out.print(' ');
      Out.print(f[k]);
      Out.print(' ');
      Out.print(d[k]);
      Out.println();
    }
    b[2] = b[1]++;
    c[2] += c[1];
    s[2] -= 1;
    Out.line("bytes", b[1] + b[2]);
    Out.line("chars", (int) c[2]);
    Out.line("shorts", s[2]);
    Out.line("lengths", z.length + b.length + c.length + s.length + i.length + j.length);
    Out.printClass(z);
    Out.printClass(b);
    Out.printClass(c);
    Out.printClass(s);
    Out.printClass(i);
    Out.printClass(j);
    Out.printClass(f);
    Out.printClass(d);
    Out.println();
  }

  static void references() {
    String[] words = {"one", null, "three"};
    for (String w : words) Out.print(w);
    Out.println();
    Object[] objects = new Object[2];
    objects[0] = words;
    objects[1] = new int[0];
    Out.printClass(objects[0]);
    Out.printClass(objects[1]);
    Out.println();
    int[][] grid = new int[3][4];
    for (int r = 0; r < 3; r++) for (int k = 0; k < 4; k++) grid[r][k] = r * 10 + k;
    Out.line("grid", grid[2][3] + grid[1].length);
    long[][][] cube = new long[2][3][];
    Out.line("partial", cube[1][2] == null);
    cube[1][2] = new long[] {5, 6};
    Out.line("cube", cube[1][2][1] + cube.length + cube[0].length);
    Out.printClass(cube);
    Out.printClass(cube[0]);
    Out.println();
    Object[][] empty = new String[0][7];
    Out.line("empty", empty.length);
    Out.printClass(empty);
    Out.println();
  }

  // Arrays large enough to be block trees.
  static void large() {
    int[] ints = new int[20000];
    long[] longs = new long[9000];
    Object[] refs = new Object[5000];
    byte[] bytes = new byte[70000];
    for (int k = 0; k < ints.length; k++) ints[k] = k * 3;
    for (int k = 0; k < longs.length; k++) longs[k] = (long) k << 32 | k;
    for (int k = 0; k < refs.length; k++) refs[k] = k % 2 == 0 ? refs : null;
    for (int k = 0; k < bytes.length; k++) bytes[k] = (byte) k;
    long sum = 0;
    for (int v : ints) sum += v;
    for (long v : longs) sum ^= v;
    int set = 0;
    for (Object o : refs) if (o == refs) set++;
    int bsum = 0;
    for (byte v : bytes) bsum += v;
    Out.line("ints", sum);
    Out.line("refs", set);
    Out.line("bytes", bsum);
    Out.line("last", ints[19999] + longs[8999] + bytes[69999]);
  }

  static void failures() {
    int[] lengths = {-1, Integer.MIN_VALUE};
    for (int n : lengths) {
      try {
        Out.line("length", new int[n].length);
      } catch (NegativeArraySizeException e) {
        Out.caught("newarray", e);
      }
      try {
        Out.line("length", new String[n].length);
      } catch (NegativeArraySizeException e) {
        Out.caught("anewarray", e);
      }
      try {
        Out.line("length", new int[2][n].length);
      } catch (NegativeArraySizeException e) {
        Out.caught("multianewarray", e);
      }
    }
    // Larger than any heap: the error is thrown and the program goes on.
    try {
      Out.line("length", new long[Integer.MAX_VALUE].length);
    } catch (OutOfMemoryError e) {
      Out.print("huge ");
      Out.printClass(e);
      Out.println();
    }
    try {
      Out.line("length", new Object[Integer.MAX_VALUE].length);
    } catch (OutOfMemoryError e) {
      Out.print("huge ");
      Out.printClass(e);
      Out.println();
    }
    int[] three = new int[3];
    int[] indexes = {-1, 3, Integer.MIN_VALUE, Integer.MAX_VALUE};
    for (int k : indexes) {
      try {
        Out.line("value", three[k]);
      } catch (ArrayIndexOutOfBoundsException e) {
        Out.caught("iaload", e);
      }
    }
    double[] ds = new double[1];
    try {
      ds[1] = 1;
    } catch (ArrayIndexOutOfBoundsException e) {
      Out.caught("dastore", e);
    }
    char[] none = null;
    try {
      Out.line("length", none.length);
    } catch (NullPointerException e) {
      Out.caught("arraylength", e);
    }
    try {
      none[0] = 'x';
    } catch (NullPointerException e) {
      Out.caught("castore", e);
    }
    Object[] strings = new String[2];
    strings[0] = "fits";
    try {
      strings[1] = new Object();
    } catch (ArrayStoreException e) {
      Out.caught("aastore", e);
    }
    Object[] rows = new int[2][];
    try {
      rows[0] = new Object[1];
    } catch (ArrayStoreException e) {
      Out.caught("aastore", e);
    }
    Out.line("stored", strings[0] != null && strings[1] == null);
  }
}

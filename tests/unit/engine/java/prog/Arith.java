package prog;

// Integer, long, float and double arithmetic at the edges of every opcode: division of the
// minimum by -1, shifts by more than the width, conversions of NaN and the infinities, the
// float and double comparisons with NaN, narrowing and widening.
final class Arith {
  static int[] ints = {0, 1, -1, 7, -7, 3, Integer.MAX_VALUE, Integer.MIN_VALUE};
  static long[] longs = {0, 1, -1, 7, -7, 1L << 40, Long.MAX_VALUE, Long.MIN_VALUE};
  static int[] shifts = {0, 1, 7, 31, 32, 33, 63, 64, 65, -1, -33};
  static float[] floats = {
    0f, -0f, 1.5f, -2.25f, 3f, Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY,
    Float.MAX_VALUE, Float.MIN_VALUE
  };
  static double[] doubles = {
    0.0, -0.0, 0.5, -0.5, 1.9, -1.9, 1e20, -1e20, 9.3e18, -9.3e18, 2147483647.5, -2147483648.9,
    Double.NaN, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.MIN_VALUE,
    Double.MAX_VALUE
  };

  static int main() {
    ints();
    longs();
    shifts();
    narrowing();
    floats();
    doubles();
    conversions();
    compares();
    increments();
    return 0;
  }

  static void ints() {
    for (int a : ints) {
      for (int b : ints) {
        Out.print(a);
        Out.print(' ');
        Out.print(b);
        Out.print(' ');
        Out.print(a + b);
        Out.print(' ');
        Out.print(a - b);
        Out.print(' ');
        Out.print(a * b);
        Out.print(' ');
        Out.print(a & b);
        Out.print(' ');
        Out.print(a | b);
        Out.print(' ');
        Out.print(a ^ b);
        if (b != 0) {
          Out.print(' ');
          Out.print(a / b);
          Out.print(' ');
          Out.print(a % b);
        }
        Out.println();
      }
      Out.line("ineg", -a);
    }
  }

  static void longs() {
    for (long a : longs) {
      for (long b : longs) {
        Out.print(a);
        Out.print(' ');
        Out.print(b);
        Out.print(' ');
        Out.print(a + b);
        Out.print(' ');
        Out.print(a - b);
        Out.print(' ');
        Out.print(a * b);
        Out.print(' ');
        Out.print(a & b);
        Out.print(' ');
        Out.print(a | b);
        Out.print(' ');
        Out.print(a ^ b);
        if (b != 0) {
          Out.print(' ');
          Out.print(a / b);
          Out.print(' ');
          Out.print(a % b);
        }
        Out.print(' ');
        Out.print(a < b);
        Out.print(' ');
        Out.print(a == b);
        Out.println();
      }
      Out.line("lneg", -a);
    }
  }

  static void shifts() {
    int[] values = {1, -1, 0x12345678, Integer.MIN_VALUE};
    for (int a : values) {
      for (int s : shifts) {
        Out.print(a);
        Out.print(' ');
        Out.print(s);
        Out.print(' ');
        Out.print(a << s);
        Out.print(' ');
        Out.print(a >> s);
        Out.print(' ');
        Out.print(a >>> s);
        long l = (long) a * 0x100000001L;
        Out.print(' ');
        Out.print(l << s);
        Out.print(' ');
        Out.print(l >> s);
        Out.print(' ');
        Out.print(l >>> s);
        Out.println();
      }
    }
  }

  static void narrowing() {
    int[] values = {0x80, 0xff, 0x7fff, 0x8000, 0xffff, 0x12345678, -1, Integer.MIN_VALUE};
    for (int v : values) {
      Out.print(v);
      Out.print(' ');
      Out.print((byte) v);
      Out.print(' ');
      Out.print((short) v);
      Out.print(' ');
      Out.print((int) (char) v);
      Out.print(' ');
      Out.print((long) v);
      Out.print(' ');
      Out.print((float) v);
      Out.print(' ');
      Out.print((double) v);
      Out.println();
    }
    for (long l : longs) {
      Out.print(l);
      Out.print(' ');
      Out.print((int) l);
      Out.print(' ');
      Out.print((float) l);
      Out.print(' ');
      Out.print((double) l);
      Out.println();
    }
  }

  static void floats() {
    for (float a : floats) {
      for (float b : floats) {
        Out.print(a);
        Out.print(' ');
        Out.print(b);
        Out.print(' ');
        Out.print(a + b);
        Out.print(' ');
        Out.print(a - b);
        Out.print(' ');
        Out.print(a * b);
        Out.print(' ');
        Out.print(a / b);
        Out.print(' ');
        Out.print(a % b);
        Out.println();
      }
      Out.print(-a);
      Out.println();
    }
  }

  static void doubles() {
    for (double a : doubles) {
      for (int j = 0; j < doubles.length; j += 3) {
        double b = doubles[j];
        Out.print(a);
        Out.print(' ');
        Out.print(b);
        Out.print(' ');
        Out.print(a + b);
        Out.print(' ');
        Out.print(a - b);
        Out.print(' ');
        Out.print(a * b);
        Out.print(' ');
        Out.print(a / b);
        Out.print(' ');
        Out.print(a % b);
        Out.println();
      }
      Out.print(-a);
      Out.println();
    }
  }

  static void conversions() {
    for (double d : doubles) {
      Out.print(d);
      Out.print(' ');
      Out.print((int) d);
      Out.print(' ');
      Out.print((long) d);
      Out.print(' ');
      Out.print((float) d);
      Out.println();
    }
    for (float f : floats) {
      Out.print(f);
      Out.print(' ');
      Out.print((int) f);
      Out.print(' ');
      Out.print((long) f);
      Out.print(' ');
      Out.print((double) f);
      Out.println();
    }
  }

  // Each relation compiles to fcmpl or fcmpg (dcmpl, dcmpg) so that NaN makes it false.
  static void compares() {
    for (float a : floats) {
      for (float b : floats) {
        Out.print(a);
        Out.print(' ');
        Out.print(b);
        Out.print(' ');
        Out.print(a < b);
        Out.print(a <= b);
        Out.print(a > b);
        Out.print(a >= b);
        Out.print(a == b);
        Out.print(a != b);
        double c = a;
        double d = b;
        Out.print(' ');
        Out.print(c < d);
        Out.print(c <= d);
        Out.print(c > d);
        Out.print(c >= d);
        Out.print(c == d);
        Out.print(c != d);
        Out.println();
      }
    }
  }

  // iinc, its wide form and the char, short and byte compound assignments.
  static void increments() {
    int i = 5;
    i += 100;
    i -= 128;
    i += 1000;
    i -= 40000;
    Out.line("iinc", i);
    char c = 0xfffe;
    c += 3;
    short s = 0x7fff;
    s++;
    byte b = 127;
    b += 2;
    Out.line("char", c);
    Out.line("short", s);
    Out.line("byte", b);
  }
}

package prog;

// Instance and static fields of every type: defaults, narrowing stores, long and double halves,
// inherited and hidden fields, fields reached through interfaces, and fields of every type at
// every level of a deep object's block tree, read and written by sites that run again and again
// and see receivers of two classes.
final class Fields {
  interface Limits {
    int LIMIT = Fields.limit();
  }

  static class Base implements Limits {
    boolean z;
    byte b;
    char c;
    short s;
    int i;
    long j;
    float f;
    double d;
    Object o;
    int shadow = 1;
  }

  static class Derived extends Base {
    int shadow = 2;
    long extra = -1;

    int both() {
      return shadow * 10 + super.shadow;
    }
  }

  static boolean sz;
  static byte sb;
  static char sc;
  static short ss;
  static int si;
  static long sj;
  static float sf;
  static double sd;
  static Object so;

  static int limit() {
    Out.line("limit");
    return 77;
  }

  static void row(boolean z, byte b, char c, short s, int i, long j, float f, double d, Object o) {
    Out.print(z);
    Out.print(' ');
    Out.print(b);
    Out.print(' ');
    Out.print((int) c);
    Out.print(' ');
    Out.print(s);
    Out.print(' ');
    Out.print(i);
    Out.print(' ');
    Out.print(j);
    Out.print(' ');
    Out.print(f);
    Out.print(' ');
    Out.print(d);
    Out.print(' ');
    Out.printClass(o);
    Out.println();
  }

  static void show(Base x) {
    row(x.z, x.b, x.c, x.s, x.i, x.j, x.f, x.d, x.o);
  }

  static void showStatics() {
    Out.print(sz);
    Out.print(' ');
    Out.print(sb);
    Out.print(' ');
    Out.print((int) sc);
    Out.print(' ');
    Out.print(ss);
    Out.print(' ');
    Out.print(si);
    Out.print(' ');
    Out.print(sj);
    Out.print(' ');
    Out.print(sf);
    Out.print(' ');
    Out.print(sd);
    Out.print(' ');
    Out.printClass(so);
    Out.println();
  }

  // Seven groups of every type: the groups lie in the first and second blocks and on the third
  // and fourth levels of the tree.
  static class Deep {
    boolean z0;
    byte b0;
    char c0;
    short s0;
    int i0;
    float f0;
    long j0;
    double d0;
    Object o0;
    boolean z1;
    byte b1;
    char c1;
    short s1;
    int i1;
    float f1;
    long j1;
    double d1;
    Object o1;
    boolean z2;
    byte b2;
    char c2;
    short s2;
    int i2;
    float f2;
    long j2;
    double d2;
    Object o2;
    boolean z3;
    byte b3;
    char c3;
    short s3;
    int i3;
    float f3;
    long j3;
    double d3;
    Object o3;
    boolean z4;
    byte b4;
    char c4;
    short s4;
    int i4;
    float f4;
    long j4;
    double d4;
    Object o4;
    boolean z5;
    byte b5;
    char c5;
    short s5;
    int i5;
    float f5;
    long j5;
    double d5;
    Object o5;
    boolean z6;
    byte b6;
    char c6;
    short s6;
    int i6;
    float f6;
    long j6;
    double d6;
    Object o6;
    volatile boolean vz;
    volatile int vi;
    volatile long vj;
    volatile double vd;
  }

  // Its fields come after Deep's, its byte in the free byte Deep leaves.
  static class Deeper extends Deep {
    byte xb;
    char xc;
    boolean xz;
    short xs;
    long xj;
    Object xo;
  }

  static volatile long svj;

  static void fill(Deep x, int k) {
    x.z0 = (k + 0) % 2 == 0;
    x.b0 = (byte) (k * 37 - 0 * 11 - 100);
    x.c0 = (char) (k * 4099 + 0 * 7 + 60000);
    x.s0 = (short) (k * 1000 - 0 * 3 - 30000);
    x.i0 = k * 1000003 - 0;
    x.f0 = k - 0 * 0.25f;
    x.j0 = k * 0x100000001L - 0;
    x.d0 = k * 1e10 - 0;
    x.o0 = (k + 0) % 2 == 0 ? x : null;
    x.z1 = (k + 1) % 2 == 0;
    x.b1 = (byte) (k * 37 - 1 * 11 - 100);
    x.c1 = (char) (k * 4099 + 1 * 7 + 60000);
    x.s1 = (short) (k * 1000 - 1 * 3 - 30000);
    x.i1 = k * 1000003 - 1;
    x.f1 = k - 1 * 0.25f;
    x.j1 = k * 0x100000001L - 1;
    x.d1 = k * 1e10 - 1;
    x.o1 = (k + 1) % 2 == 0 ? x : null;
    x.z2 = (k + 2) % 2 == 0;
    x.b2 = (byte) (k * 37 - 2 * 11 - 100);
    x.c2 = (char) (k * 4099 + 2 * 7 + 60000);
    x.s2 = (short) (k * 1000 - 2 * 3 - 30000);
    x.i2 = k * 1000003 - 2;
    x.f2 = k - 2 * 0.25f;
    x.j2 = k * 0x100000001L - 2;
    x.d2 = k * 1e10 - 2;
    x.o2 = (k + 2) % 2 == 0 ? x : null;
    x.z3 = (k + 3) % 2 == 0;
    x.b3 = (byte) (k * 37 - 3 * 11 - 100);
    x.c3 = (char) (k * 4099 + 3 * 7 + 60000);
    x.s3 = (short) (k * 1000 - 3 * 3 - 30000);
    x.i3 = k * 1000003 - 3;
    x.f3 = k - 3 * 0.25f;
    x.j3 = k * 0x100000001L - 3;
    x.d3 = k * 1e10 - 3;
    x.o3 = (k + 3) % 2 == 0 ? x : null;
    x.z4 = (k + 4) % 2 == 0;
    x.b4 = (byte) (k * 37 - 4 * 11 - 100);
    x.c4 = (char) (k * 4099 + 4 * 7 + 60000);
    x.s4 = (short) (k * 1000 - 4 * 3 - 30000);
    x.i4 = k * 1000003 - 4;
    x.f4 = k - 4 * 0.25f;
    x.j4 = k * 0x100000001L - 4;
    x.d4 = k * 1e10 - 4;
    x.o4 = (k + 4) % 2 == 0 ? x : null;
    x.z5 = (k + 5) % 2 == 0;
    x.b5 = (byte) (k * 37 - 5 * 11 - 100);
    x.c5 = (char) (k * 4099 + 5 * 7 + 60000);
    x.s5 = (short) (k * 1000 - 5 * 3 - 30000);
    x.i5 = k * 1000003 - 5;
    x.f5 = k - 5 * 0.25f;
    x.j5 = k * 0x100000001L - 5;
    x.d5 = k * 1e10 - 5;
    x.o5 = (k + 5) % 2 == 0 ? x : null;
    x.z6 = (k + 6) % 2 == 0;
    x.b6 = (byte) (k * 37 - 6 * 11 - 100);
    x.c6 = (char) (k * 4099 + 6 * 7 + 60000);
    x.s6 = (short) (k * 1000 - 6 * 3 - 30000);
    x.i6 = k * 1000003 - 6;
    x.f6 = k - 6 * 0.25f;
    x.j6 = k * 0x100000001L - 6;
    x.d6 = k * 1e10 - 6;
    x.o6 = (k + 6) % 2 == 0 ? x : null;
    x.vz = k % 3 == 0;
    x.vi = -k;
    x.vj = -k * 0x7000000070000000L;
    x.vd = -k * 0.5;
  }

  static void show(Deep x) {
    row(x.z0, x.b0, x.c0, x.s0, x.i0, x.j0, x.f0, x.d0, x.o0);
    row(x.z1, x.b1, x.c1, x.s1, x.i1, x.j1, x.f1, x.d1, x.o1);
    row(x.z2, x.b2, x.c2, x.s2, x.i2, x.j2, x.f2, x.d2, x.o2);
    row(x.z3, x.b3, x.c3, x.s3, x.i3, x.j3, x.f3, x.d3, x.o3);
    row(x.z4, x.b4, x.c4, x.s4, x.i4, x.j4, x.f4, x.d4, x.o4);
    row(x.z5, x.b5, x.c5, x.s5, x.i5, x.j5, x.f5, x.d5, x.o5);
    row(x.z6, x.b6, x.c6, x.s6, x.i6, x.j6, x.f6, x.d6, x.o6);
    Out.print(x.vz);
    Out.print(' ');
    Out.print(x.vi);
    Out.print(' ');
    Out.print(x.vj);
    Out.print(' ');
    Out.print(x.vd);
    Out.println();
  }

  static void fillDeeper(Deeper x, int k) {
    x.xb = (byte) (k - 128);
    x.xc = (char) (65535 - k);
    x.xz = k % 2 != 0;
    x.xs = (short) (k - 32768);
    x.xj = k - Long.MAX_VALUE;
    x.xo = x;
  }

  static void showDeeper(Deeper x) {
    Out.print(x.xb);
    Out.print(' ');
    Out.print((int) x.xc);
    Out.print(' ');
    Out.print(x.xz);
    Out.print(' ');
    Out.print(x.xs);
    Out.print(' ');
    Out.print(x.xj);
    Out.print(' ');
    Out.printClass(x.xo);
    Out.println();
  }

  // Each site runs three times for a Deep and a Deeper, in turn; then the narrow fields are
  // updated in place, each neighbour keeping its value.
  static void deep() {
    Deep plain = new Deep();
    Deeper deeper = new Deeper();
    for (int k = 1; k <= 3; k++) {
      fill(plain, k);
      fill(deeper, k + 10);
      fillDeeper(deeper, k);
      svj = svj * 31 + plain.vj;
    }
    show(plain);
    show(deeper);
    showDeeper(deeper);
    for (int k = 0; k < 3; k++) {
      deeper.b6++;
      deeper.c6--;
      deeper.s6 += 2;
      deeper.xb--;
      deeper.xc++;
      plain.z0 = !plain.z0;
    }
    show(deeper);
    showDeeper(deeper);
    Out.line("z0", plain.z0);
    Out.line("svj", svj);
  }

  static int main() {
    Derived x = new Derived();
    show(x);
    x.z = true;
    x.b = (byte) 0x1ff;
    x.c = (char) -2;
    x.s = (short) 0x18000;
    x.i = -123456789;
    x.j = 0x123456789abcdefL;
    x.f = 2.5f;
    x.d = -1e-300;
    x.o = x;
    show(x);
    x.j += x.extra;
    x.d *= 2;
    x.c++;
    x.b--;
    show(x);
    Out.line("shadow", x.both() + ((Base) x).shadow);
    Out.line("extra", x.extra);
    showStatics();
    sz = true;
    sb = (byte) 128;
    sc = 'z';
    ss = -32768;
    si = Integer.MAX_VALUE;
    sj = Long.MIN_VALUE;
    sf = -0f;
    sd = Double.MAX_VALUE;
    so = new int[2];
    showStatics();
    sj >>>= 60;
    si += si;
    sd /= -2;
    showStatics();
    Out.line("before limit");
    Out.line("LIMIT", x.LIMIT);
    Out.line("LIMIT", Limits.LIMIT);
    deep();
    return 0;
  }
}

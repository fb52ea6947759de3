package prog;

// Instance and static fields of every type: defaults, narrowing stores, long and double halves,
// inherited and hidden fields, fields reached through interfaces, and fields of every type at
// every level of a deep object's block tree, read and written by sites that run again and again
// and see receivers of two classes, and fields of fields at every level.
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

  // Forty-eight references, then an int and a long: words at every level of the block tree. r<k>
  // is the object k + 1 places back in the ring, each copied from the one before; this.r<k>.id
  // reads a field of a field in one step.
  static final class Ring {
    Ring r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15, r16, r17, r18, r19,
        r20, r21, r22, r23, r24, r25, r26, r27, r28, r29, r30, r31, r32, r33, r34, r35, r36, r37,
        r38, r39, r40, r41, r42, r43, r44, r45, r46, r47;
    int id;
    long tag;

    Ring(int id, Ring prev) {
      this.id = id;
      tag = (long) id << 40 | id;
      if (prev == null) return;
      r0 = prev;
      r1 = prev.r0;
      r2 = prev.r1;
      r3 = prev.r2;
      r4 = prev.r3;
      r5 = prev.r4;
      r6 = prev.r5;
      r7 = prev.r6;
      r8 = prev.r7;
      r9 = prev.r8;
      r10 = prev.r9;
      r11 = prev.r10;
      r12 = prev.r11;
      r13 = prev.r12;
      r14 = prev.r13;
      r15 = prev.r14;
      r16 = prev.r15;
      r17 = prev.r16;
      r18 = prev.r17;
      r19 = prev.r18;
      r20 = prev.r19;
      r21 = prev.r20;
      r22 = prev.r21;
      r23 = prev.r22;
      r24 = prev.r23;
      r25 = prev.r24;
      r26 = prev.r25;
      r27 = prev.r26;
      r28 = prev.r27;
      r29 = prev.r28;
      r30 = prev.r29;
      r31 = prev.r30;
      r32 = prev.r31;
      r33 = prev.r32;
      r34 = prev.r33;
      r35 = prev.r34;
      r36 = prev.r35;
      r37 = prev.r36;
      r38 = prev.r37;
      r39 = prev.r38;
      r40 = prev.r39;
      r41 = prev.r40;
      r42 = prev.r41;
      r43 = prev.r42;
      r44 = prev.r43;
      r45 = prev.r44;
      r46 = prev.r45;
      r47 = prev.r46;
    }

    long reach() {
      long h = 0;
      h = h * 31 + r0.id + r1.id * 3 + r2.id * 5 + r3.id * 7;
      h = h * 31 + r4.id + r5.id * 3 + r6.id * 5 + r7.id * 7;
      h = h * 31 + r8.id + r9.id * 3 + r10.id * 5 + r11.id * 7;
      h = h * 31 + r12.id + r13.id * 3 + r14.id * 5 + r15.id * 7;
      h = h * 31 + r16.id + r17.id * 3 + r18.id * 5 + r19.id * 7;
      h = h * 31 + r20.id + r21.id * 3 + r22.id * 5 + r23.id * 7;
      h = h * 31 + r24.id + r25.id * 3 + r26.id * 5 + r27.id * 7;
      h = h * 31 + r28.id + r29.id * 3 + r30.id * 5 + r31.id * 7;
      h = h * 31 + r32.id + r33.id * 3 + r34.id * 5 + r35.id * 7;
      h = h * 31 + r36.id + r37.id * 3 + r38.id * 5 + r39.id * 7;
      h = h * 31 + r40.id + r41.id * 3 + r42.id * 5 + r43.id * 7;
      h = h * 31 + r44.id + r45.id * 3 + r46.id * 5 + r47.id * 7;
      return h + r5.tag + r47.tag + r20.r5.id;
    }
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
    Ring ring = new Ring(0, null);
    for (int k = 1; k <= 60; k++) ring = new Ring(k, ring);
    Out.line("ring", ring.reach());
    Out.line("ring back", ring.r10.r0.reach());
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

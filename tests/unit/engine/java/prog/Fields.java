package prog;

// Instance and static fields of every type: defaults, narrowing stores, long and double halves,
// inherited and hidden fields, and fields reached through interfaces.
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

  static void show(Base x) {
    Out.print(x.z);
    Out.print(' ');
    Out.print(x.b);
    Out.print(' ');
    Out.print((int) x.c);
    Out.print(' ');
    Out.print(x.s);
    Out.print(' ');
    Out.print(x.i);
    Out.print(' ');
    Out.print(x.j);
    Out.print(' ');
    Out.print(x.f);
    Out.print(' ');
    Out.print(x.d);
    Out.print(' ');
    Out.printClass(x.o);
    Out.println();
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
    return 0;
  }
}

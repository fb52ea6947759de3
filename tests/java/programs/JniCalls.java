import java.lang.reflect.Constructor;
import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;

/** JNI functions called from the natives of libjnichecks: each native answers a report. */
public class JniCalls {
  interface Shape {
    int sides();

    default String kind() {
      return "shape";
    }
  }

  /** One method per result type; Sub overrides each so that virtual and non-virtual differ. */
  static class Values implements Shape {
    int last;

    public int sides() {
      return 0;
    }

    boolean z(boolean a) {
      return !a;
    }

    byte b(byte a) {
      return (byte) (a + 1);
    }

    char c(char a) {
      return (char) (a + 1);
    }

    short s(short a) {
      return (short) (a + 1);
    }

    int i(int a) {
      return a + 1;
    }

    long j(long a) {
      return a + 1;
    }

    float f(float a) {
      return a + 1;
    }

    double d(double a) {
      return a + 1;
    }

    Object l(Object a) {
      return "base:" + a;
    }

    void v(int a) {
      last = a + 1;
    }

    long mixed(int a, long b, double c, byte d, char e, short f, boolean g, float h, Object o) {
      return a + b + (long) c + d + e + f + (g ? 1000 : 0) + (long) h + (o == null ? 0 : 10000);
    }

    /* Sub-word arguments as Java sees them. */
    int widenZ(boolean a) {
      return a ? 1 : 0;
    }

    int widenB(byte a) {
      return a;
    }

    int widenC(char a) {
      return a;
    }

    int widenS(short a) {
      return a;
    }
  }

  static class Sub extends Values {
    public int sides() {
      return 4;
    }

    boolean z(boolean a) {
      return a;
    }

    byte b(byte a) {
      return (byte) (a + 2);
    }

    char c(char a) {
      return (char) (a + 2);
    }

    short s(short a) {
      return (short) (a + 2);
    }

    int i(int a) {
      return a + 2;
    }

    long j(long a) {
      return a + 2;
    }

    float f(float a) {
      return a + 2;
    }

    double d(double a) {
      return a + 2;
    }

    Object l(Object a) {
      return "sub:" + a;
    }

    void v(int a) {
      last = a + 2;
    }
  }

  static class Statics {
    static int last;

    static boolean z(boolean a) {
      return !a;
    }

    static byte b(byte a) {
      return (byte) (a - 1);
    }

    static char c(char a) {
      return (char) (a - 1);
    }

    static short s(short a) {
      return (short) (a - 1);
    }

    static int i(int a) {
      return a - 1;
    }

    static long j(long a) {
      return a - 1;
    }

    static float f(float a) {
      return a - 1;
    }

    static double d(double a) {
      return a - 1;
    }

    static Object l(Object a) {
      return "static:" + a;
    }

    static void v(int a) {
      last = a - 1;
    }

    static int widenZ(boolean a) {
      return a ? 1 : 0;
    }

    static int widenB(byte a) {
      return a;
    }

    static int widenC(char a) {
      return a;
    }

    static int widenS(short a) {
      return a;
    }
  }

  interface Constants {
    int FROM_INTERFACE = 7;
  }

  static class FieldBase {
    static int shadowed = 1;
    int inherited = 11;
  }

  static class Fields extends FieldBase implements Constants {
    static int shadowed = 2;
    boolean z;
    byte b;
    char c;
    short s;
    int i;
    long j;
    float f;
    double d;
    Object l;
    static boolean sz;
    static byte sb;
    static char sc;
    static short ss;
    static long sj;
    static double sd;
    static Object sl;
  }

  static class Point {
    final int x;

    Point(int x) {
      this.x = x;
    }

    int twice() {
      return 2 * x;
    }
  }

  static native String calls(Values values, Sub sub, Statics statics, boolean standard);

  static native String narrowing(Values values, Statics statics);

  static native String fields(Fields fields);

  static native String strings(String latin, String wide, boolean standard);

  static native String arrays(boolean[] flags, byte[] bytes, int[] ints, boolean standard);

  static native String reflection(
      Method twice, Constructor<?> make, Field x, Point point, boolean standard);

  static native ByteBuffer directBuffer(int capacity);

  static native String buffers(ByteBuffer direct, ByteBuffer heap, boolean standard);

  static native void releaseDirectBuffer(ByteBuffer direct);

  /** With the argument "standard" only the calls whose outcome every Java VM shares run. */
  public static void main(String[] args) throws Exception {
    System.loadLibrary("jnichecks");
    boolean standard = args.length > 0 && args[0].equals("standard");

    System.out.println("-- calls");
    System.out.print(calls(new Values(), new Sub(), new Statics(), standard));

    if (!standard) {
      System.out.println("-- narrowing");
      System.out.print(narrowing(new Values(), new Statics()));
    }

    System.out.println("-- fields");
    Fields fields = new Fields();
    System.out.print(fields(fields));
    System.out.println("java sees z=" + fields.z + " b=" + fields.b + " c=" + (int) fields.c + " s="
        + fields.s + " i=" + fields.i + " j=" + fields.j + " f=" + fields.f + " d=" + fields.d
        + " l=" + fields.l + " inherited=" + fields.inherited);
    System.out.println("java sees statics sz=" + Fields.sz + " sb=" + Fields.sb + " sc="
        + (int) Fields.sc + " ss=" + Fields.ss + " sj=" + Fields.sj + " sd=" + Fields.sd + " sl="
        + Fields.sl + " shadowed=" + Fields.shadowed + "/" + FieldBase.shadowed);

    System.out.println("-- strings");
    System.out.print(strings("plain ascii", "wide \u00e9\u4e2d\ud83d\ude00", standard));

    System.out.println("-- arrays");
    boolean[] flags = {true, false, true, false};
    byte[] bytes = {1, -2, 3, -4};
    int[] ints = new int[1024];
    for (int k = 0; k < ints.length; k++) ints[k] = k * 3;
    System.out.print(arrays(flags, bytes, ints, standard));
    StringBuilder after = new StringBuilder("java sees flags");
    for (boolean flag : flags) after.append(' ').append(flag);
    after.append(", bytes");
    for (byte b : bytes) after.append(' ').append(b);
    System.out.println(after);

    System.out.println("-- reflection");
    Method twice = Point.class.getDeclaredMethod("twice");
    Constructor<?> make = Point.class.getDeclaredConstructor(int.class);
    Field x = Point.class.getDeclaredField("x");
    System.out.print(reflection(twice, make, x, new Point(21), standard));

    System.out.println("-- buffers");
    ByteBuffer direct = directBuffer(64);
    direct.order(ByteOrder.LITTLE_ENDIAN);
    System.out.println("direct: capacity " + direct.capacity() + ", isDirect " + direct.isDirect()
        + ", first int " + Integer.toHexString(direct.getInt(0)));
    direct.putInt(4, 0x12345678);
    System.out.print(buffers(direct, ByteBuffer.allocate(16), standard));
    releaseDirectBuffer(direct);
  }
}

package prog;

// Virtual, interface, default, static, special and private calls, arguments of every width
// and the results they leave.
final class Calls {
  interface Shape {
    int area();

    default String kind() {
      return "shape";
    }

    default int twiceArea() {
      return 2 * area();
    }

    static int unit() {
      return 1;
    }
  }

  interface Named {
    String name();
  }

  interface Loud extends Named {
    default String name() {
      return "loud";
    }
  }

  interface Quiet extends Loud {
    default String name() {
      return "quiet";
    }
  }

  abstract static class Base implements Shape {
    int side;

    Base(int side) {
      this.side = side;
    }

    // Abstract here: the interface's method reaches the subclasses through the class.
    public String kind() {
      return "base";
    }

    int scaled(int k) {
      return area() * k;
    }
  }

  static class Square extends Base implements Quiet {
    Square(int side) {
      super(side);
    }

    public int area() {
      return side * side;
    }

    public String kind() {
      return "square";
    }
  }

  static class Cube extends Square {
    Cube(int side) {
      super(side);
    }

    public int area() {
      return 6 * super.area();
    }

    public String kind() {
      return super.kind() == "square" ? "cube" : "?";
    }

    private int secret() {
      return side + 1000;
    }

    int reveal() {
      return secret();
    }
  }

  static class Rect implements Shape, Loud {
    final int w;
    final int h;

    Rect(int w, int h) {
      this.w = w;
      this.h = h;
    }

    public int area() {
      return w * h;
    }
  }

  // One call site whose receivers select different methods, some of them in the caller's own
  // class: a selection made for one receiver class never serves another. Two classes of one
  // method take turns, then a class of another method comes between them.
  static class Counter {
    int step() {
      return 1;
    }

    static int sum(Counter[] counters) {
      int total = 0;
      for (Counter c : counters) total = 10 * total + c.step();
      return total;
    }
  }

  static class Doubler extends Counter {
    int step() {
      return 2;
    }
  }

  static class Plain extends Counter {}

  static long mix(int a, long b, double c, float d, Object e, long f, char g, boolean h) {
    long r = a + b + (long) c + (long) d + f + g;
    if (e == null) r = -r;
    return h ? r : r * 10;
  }

  static double dmix(double a, int b, double c) {
    return a * b + c;
  }

  long imix(long a, int b, long c) {
    return a - b - c;
  }

  static int fib(int n) {
    return n < 2 ? n : fib(n - 1) + fib(n - 2);
  }

  // Frames whose every local holds a reference, their returns dropping 5 to 13 slots: each map
  // entry of the frame is cleared (the run checks the map above the stack top at the end).
  static Object hold1(Object a) {
    return a != null ? a : "";
  }

  static Object hold4(Object a, Object b, Object c, Object d) {
    return d != null ? d : a;
  }

  static Object hold5(Object a, Object b, Object c, Object d, Object e) {
    return e != null ? e : a;
  }

  static Object hold8(Object a, Object b, Object c, Object d, Object e, Object f, Object g,
      Object h) {
    return h != null ? h : a;
  }

  static Object hold9(Object a, Object b, Object c, Object d, Object e, Object f, Object g,
      Object h, Object i) {
    return i != null ? i : a;
  }

  static int holds(Object o) {
    return hold1(o) == o && hold4(o, o, o, o) == o && hold5(o, o, o, o, o) == o
        && hold8(o, o, o, o, o, o, o, o) == o && hold9(o, o, o, o, o, o, o, o, o) == o ? 1 : 0;
  }

  static int main() {
    Shape[] shapes = {new Square(3), new Cube(2), new Rect(2, 5)};
    for (Shape s : shapes) {
      Out.print(s.kind());
      Out.print(' ');
      Out.print(s.area());
      Out.print(' ');
      Out.print(s.twiceArea());
      Out.print(' ');
      Out.print(((Named) s).name());
      Out.println();
    }
    Base b = new Cube(3);
    Out.line("scaled", b.scaled(2));
    Out.line("reveal", ((Cube) b).reveal());
    Out.line("unit", Shape.unit());
    Out.line("mix", mix(1, 1L << 33, 2.75, 3.5f, null, -4, 'A', true));
    Out.line("mix", mix(-1, Long.MIN_VALUE, -0.5, 1e10f, "x", 1, '\uffff', false));
    Out.print(dmix(1.5, 3, 0.25));
    Out.println();
    Out.line("imix", new Calls().imix(100L, 1, 1L << 40));
    Out.line("fib", fib(20));
    Counter one = new Counter(), two = new Doubler(), plain = new Plain();
    Out.line("sum", Counter.sum(new Counter[] {one, one, two, plain, two, one, plain}));
    Out.line("turns", Counter.sum(new Counter[] {one, plain, one, plain, two, one, plain, one}));
    Out.line("hold", holds(shapes[0]));
    return shapes.length;
  }
}

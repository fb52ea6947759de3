package prog;

// Loads of the receiver's own fields: every field type, inherited, private and hidden fields,
// fields far into the object's block tree, a conditional receiver ((c ? other : this).f, whose
// getfield a branch reaches alone) and a static method whose local 0 is reassigned. A null
// object names the field in getfield's message; the receiver's own loads have none.
final class SelfFields {
  static class Base {
    boolean z = true;
    byte b = -5;
    char c = '\u9abc';
    short s = -1234;
    int i;
    float f = 1.5f;
    long j = 0x123456789abcdefL;
    double d = -2.25;
    String o = "base";
    private int secret = 41;
    int shadow = 1;

    Base(int i) {
      this.i = i;
    }

    void show() {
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
      Out.print(f);
      Out.print(' ');
      Out.print(j);
      Out.print(' ');
      Out.print(d);
      Out.print(' ');
      Out.print(o);
      Out.println();
    }

    int secret() {
      return secret + 1;
    }

    int pick(boolean which, Base other) {
      return (which ? other : this).i;
    }

    long pickLong(boolean which, Base other) {
      return (which ? other : this).j;
    }

    String pickRef(boolean which, Base other) {
      return (which ? this : other).o;
    }

    // Static: local 0 is an argument, and the second one from the store on; its loads stay
    // getfield.
    static int reassigned(Base p, Base q) {
      p = q;
      return p.i;
    }
  }

  // Twenty-odd more words: the fields past the first block and the deeper levels of the tree.
  static class Wide extends Base {
    int w0 = 100, w1 = 101, w2 = 102, w3 = 103, w4 = 104, w5 = 105, w6 = 106, w7 = 107;
    int w8 = 108, w9 = 109, w10 = 110, w11 = 111, w12 = 112, w13 = 113, w14 = 114, w15 = 115;
    long far = -0x7edcba9876543210L;
    double farD = 1e300;
    float farF = -0.5f;
    String farO = "far";
    char farC = '\uffff';
    short farS = -32768;
    byte farB = -128;
    boolean farZ = true;
    int shadow = 2;

    Wide(int i) {
      super(i);
    }

    int sum() {
      return w0 + w1 + w2 + w3 + w4 + w5 + w6 + w7 + w8 + w9 + w10 + w11 + w12 + w13 + w14 + w15;
    }

    void showFar() {
      Out.print(far);
      Out.print(' ');
      Out.print(farD);
      Out.print(' ');
      Out.print(farF);
      Out.print(' ');
      Out.print(farO);
      Out.print(' ');
      Out.print((int) farC);
      Out.print(' ');
      Out.print(farS);
      Out.print(' ');
      Out.print(farB);
      Out.print(' ');
      Out.print(farZ);
      Out.print(' ');
      Out.print(i + b + c + s);
      Out.println();
    }

    int shadows() {
      return shadow * 10 + super.shadow;
    }
  }

  static int main() {
    Base a = new Base(7);
    Base other = new Base(-9);
    other.j = 42;
    other.o = "other";
    a.show();
    Out.line("secret", a.secret());
    Out.line("pick", a.pick(false, other));
    Out.line("pick other", a.pick(true, other));
    Out.line("pickLong", a.pickLong(false, other));
    Out.line("pickLong other", a.pickLong(true, other));
    Out.line("pickRef", a.pickRef(true, other));
    Out.line("pickRef other", a.pickRef(false, other));
    try {
      a.pick(true, null);
    } catch (NullPointerException e) {
      Out.caught("pick null", e);
    }
    Wide w = new Wide(1000);
    w.show();
    w.showFar();
    Out.line("sum", w.sum());
    Out.line("shadows", w.shadows());
    Out.line("wide secret", w.secret());
    Out.line("wide pick other", w.pick(true, a));
    Out.line("reassigned", Base.reassigned(a, w));
    try {
      Base.reassigned(a, null);
    } catch (NullPointerException e) {
      Out.caught("reassigned null", e);
    }
    return w.i + a.i;
  }
}

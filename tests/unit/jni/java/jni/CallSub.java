package jni;

// Overrides every method of CallValues with the result for k + 1.
public class CallSub extends CallValues implements CallGreeter {
    public Object o(int k) { return super.o(k + 1); }
    public boolean z(int k) { return super.z(k + 1); }
    public byte b(int k) { return super.b(k + 1); }
    public char c(int k) { return super.c(k + 1); }
    public short s(int k) { return super.s(k + 1); }
    public int i(int k) { return super.i(k + 1); }
    public long j(int k) { return super.j(k + 1); }
    public float f(int k) { return super.f(k + 1); }
    public double d(int k) { return super.d(k + 1); }
    public void v(int k) { super.v(k + 1); }

    public int greet(int k) { return k + 100; }
}

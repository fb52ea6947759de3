package cls;

public final class FinalOnly {
    public final void f() {}
}

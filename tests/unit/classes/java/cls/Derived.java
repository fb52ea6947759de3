package cls;

public class Derived extends Base {
    public void b() {}
    public void c() {}
    String text() { return TEXT; }
}

package cls;

public class Base implements Marker {
    public static final String TEXT = "shared text";
    public static final long BIG = 0x123456789AL;
    public static final double HALF = 0.5;
    public static final int SEVEN = 7;
    public static Object nothing;

    public void a() {}
    public void b() {}
    void pkg() {}
    private void secret() {}
    public final void fin() {}
    public static void util() {}
    protected void finalize() {}
}

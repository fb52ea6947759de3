package cls;

public class MixedChild extends Mixed {
    byte f;
    Object g;
    long h;
}

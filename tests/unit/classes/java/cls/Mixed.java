package cls;

// Fields of mixed sizes: a long lands where words 6 and 7 lie in different blocks.
public class Mixed {
    byte a;
    int b;
    byte c;
    short d;
    long e;
}

package jni;

// Fields of every type, sub-word ones side by side, and enough longs that the last fields lie
// in the object's block tree; static fields of every type; lookups through a superinterface and
// a superclass.
public class FieldHolder extends FieldBase implements FieldConstants {
    boolean z;
    byte b;
    char c;
    short s;
    int i;
    long j;
    float f;
    double d;
    Object o;
    long pad1, pad2, pad3, pad4, pad5, pad6, pad7, pad8;
    byte farB;
    char farC;
    long farJ;
    Object farO;
    // Hides FieldBase's static field of the same name and type.
    int hidden;

    static boolean sz;
    static byte sb;
    static char sc;
    static short ss;
    static int si;
    static long sj;
    static float sf;
    static double sd;
    static Object so;
}

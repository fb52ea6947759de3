package cls;

import java.io.Serializable;

public class Constants implements Serializable {
    public static final String SAME = "shared text";
    public static final long LONG = -2L;
    public static final float FLOAT = 1.5f;
    public static int counter;
    int field;

    int use(Derived d, Task t, Object o) {
        counter++;
        field += (int) LONG;
        d.b();
        t.run();
        Class<?> c = Derived.class;
        String s = SAME + o;
        Runnable r = this::toString2;
        return s.length() + c.hashCode() + t.size() + (o instanceof int[][] ? 1 : 0);
    }

    String toString2() { return "x"; }

    int guarded(int[] values) {
        try {
            return values[0] / values[1];
        } catch (ArithmeticException e) {
            return -1;
        }
    }

    int lines(int k) {
        int a = k + 1;
        int b = a * 2;
        return a + b;
    }
}

/*
 * The console natives of com.orvel.tarvosa.lang.Debug: prints of every kind through the public
 * wrappers, and through reflection the private natives with formats and ranges the wrappers
 * never pass, which are refused before anything is printed. The VM stays up throughout.
 */
import com.orvel.tarvosa.lang.Debug;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;

public class DebugPrint {
    public static void main(String[] args) throws Exception {
        printsOfEveryKind();
        refusedFormats();
        charRanges();
        Debug.println("still up");
        Debug.print("a last line without newline");
    }

    static void printsOfEveryKind() {
        Debug.println("text");
        Debug.print(-42);
        Debug.print(' ');
        Debug.printhex(0xCAFE);
        Debug.print(' ');
        Debug.printhex(-1);
        Debug.println();
        Debug.print(Long.MIN_VALUE);
        Debug.print(' ');
        Debug.printlnhex(-2L);
        Debug.println(1.5f);
        Debug.println(-0.25);
        Debug.println('c');
        Debug.println(true);
        Debug.println(new char[] {'a', 'b', '\u0141'});
        Debug.println((Object) null);
        Debug.println(Integer.valueOf(7));
        Debug.printTimeStamp("stamped");
        // 300 characters: the buffer goes out full at 256, the rest with the newline.
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < 300; i++) {
            b.append((char) ('a' + i % 26));
        }
        Debug.println(b.toString());
    }

    static void refusedFormats() throws Exception {
        Method printInt = native_print(String.class, int.class);
        Method printLong = native_print(String.class, long.class);
        Method printDouble = native_print(String.class, double.class);
        Object[][] accepted = {
            {printInt, "[%+08d]", 42}, {printInt, "[%-5x|%%]", 255}, {printInt, "%c", 65},
            {printInt, "%u", -1}, {printLong, "%lld", Long.MAX_VALUE}, {printLong, "%#lo", 8L},
            {printDouble, "%.3e", 1234.5}, {printDouble, "%10.2f", 3.14159},
        };
        for (Object[] c : accepted) {
            ((Method) c[0]).invoke(null, c[1], c[2]);
            Debug.println();
        }
        Object[][] refused = {
            {printInt, "%s", 1}, {printInt, "%n", 1}, {printInt, "%p", 1}, {printInt, "%*d", 1},
            {printInt, "%d%d", 1}, {printInt, "%C", 1}, {printInt, "%J", 1}, {printInt, "%ld", 1},
            {printInt, "%f", 1}, {printInt, "%128d", 1}, {printInt, "%.200d", 1},
            {printInt, "no conversion", 1}, {printInt, "%", 1}, {printLong, "%d", 1L},
            {printLong, "%lc", 1L}, {printDouble, "%d", 1.0}, {printDouble, "%Lf", 1.0},
        };
        for (Object[] c : refused) {
            Debug.print("[");
            System.out.println(c[1] + ": " + thrownBy((Method) c[0], c[1], c[2]));
            Debug.println("]");
        }
    }

    static void charRanges() throws Exception {
        Method printChars = native_print(char[].class, int.class, int.class);
        char[] chars = "0123456789".toCharArray();
        int[][] ranges = {{2, 3}, {8, 5}, {2, Integer.MAX_VALUE}, {10, 1}, {-1, 2}, {0, -1},
                          {Integer.MAX_VALUE, Integer.MAX_VALUE}};
        for (int[] r : ranges) {
            Debug.print("<");
            String outcome = thrownBy(printChars, chars, r[0], r[1]);
            Debug.println(">");
            System.out.println("chars " + r[0] + "," + r[1] + ": " + outcome);
        }
    }

    static Method native_print(Class<?>... parameters) throws Exception {
        Method m = Debug.class.getDeclaredMethod("native_print", parameters);
        m.setAccessible(true);
        return m;
    }

    static String thrownBy(Method m, Object... arguments) throws Exception {
        try {
            m.invoke(null, arguments);
            return "printed";
        } catch (InvocationTargetException e) {
            return e.getCause().getClass().getName();
        }
    }
}

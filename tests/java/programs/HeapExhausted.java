/*
 * An OutOfMemoryError that ends main with the heap full to its last block: the uncaught-exception
 * handler still runs Java code, on the memory that main's frames held, and the exit code is 1.
 */
public class HeapExhausted {
    public static void main(String[] args) {
        Thread.setDefaultUncaughtExceptionHandler((t, e) -> System.out.println(
                "uncaught in " + t.getName() + ": " + e.getClass().getName()));
        Object[] first = new Object[1], last = first;
        int size = 1 << 20;
        OutOfMemoryError error = null;
        while (size > 0) {
            try {
                Object[] next = new Object[size];
                last[0] = next;
                last = next;
            } catch (OutOfMemoryError e) {
                error = e;
                size >>>= 1;
            }
        }
        throw error;
    }
}

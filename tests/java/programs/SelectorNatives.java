import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;

/*
 * The natives of this VM's selector called directly: a wake-up handle is checked before use,
 * so forged and deleted handles give IOException; a wake-up sent before the wait ends exactly
 * one wait; the three arrays must have one length.
 */
public class SelectorNatives {

    static Method select0;
    static Method interrupt0;
    static Method createWakeupHandle;
    static Method deleteWakeupHandle;

    public static void main(String[] args) throws Exception {
        Class<?> c = Class.forName("sun.nio.ch.SelectSelectorImpl");
        select0 = c.getDeclaredMethod("select0", int[].class, int[].class, int[].class, long.class,
                long.class);
        interrupt0 = c.getDeclaredMethod("interrupt0", long.class);
        createWakeupHandle = c.getDeclaredMethod("createWakeupHandle");
        deleteWakeupHandle = c.getDeclaredMethod("deleteWakeupHandle", long.class);
        for (Method m : new Method[] {select0, interrupt0, createWakeupHandle, deleteWakeupHandle}) {
            m.setAccessible(true);
        }

        long handle = (Long) createWakeupHandle.invoke(null);
        interrupt0.invoke(null, handle);
        System.out.println("select after interrupt0: " + select(handle, 5000));
        long start = System.nanoTime();
        boolean woken = select(handle, 100);
        long ms = (System.nanoTime() - start) / 1000000;
        System.out.println("the next select: " + woken + ", waited: " + (ms >= 95));

        System.out.println("arrays of different lengths: "
                + outcome(() -> select0.invoke(null, new int[1], new int[2], new int[1], 0L, handle)));
        System.out.println("no arrays: "
                + outcome(() -> select0.invoke(null, null, new int[0], new int[0], 0L, handle)));

        long deleted = (Long) createWakeupHandle.invoke(null);
        deleteWakeupHandle.invoke(null, deleted);
        long[] bad = {deleted, handle + 12345, 0x12345678L, -1L, Long.MIN_VALUE};
        for (long h : bad) {
            String name = h == deleted ? "deleted" : "forged";
            System.out.println(name + " handle, select0: "
                    + outcome(() -> select0.invoke(null, new int[0], new int[0], new int[0], 0L, h)));
            System.out.println(name + " handle, interrupt0: " + outcome(() -> interrupt0.invoke(null, h)));
            System.out.println(name + " handle, deleteWakeupHandle: "
                    + outcome(() -> deleteWakeupHandle.invoke(null, h)));
        }
        System.out.println("deleteWakeupHandle(0): " + outcome(() -> deleteWakeupHandle.invoke(null, 0L)));
        deleteWakeupHandle.invoke(null, handle);
        System.out.println("the handle after its delete: "
                + outcome(() -> interrupt0.invoke(null, handle)));
    }

    static boolean select(long handle, long timeout) throws Exception {
        return (Boolean) select0.invoke(null, new int[0], new int[0], new int[0], timeout, handle);
    }

    interface Call {
        Object run() throws Exception;
    }

    static String outcome(Call call) throws Exception {
        try {
            Object result = call.run();
            return "returned " + result;
        } catch (InvocationTargetException e) {
            Throwable t = e.getCause();
            return t.getClass().getName() + ": " + t.getMessage();
        }
    }
}

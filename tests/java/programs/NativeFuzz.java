/*
 * Calls every native method of the named classes through reflection with hostile arguments:
 * for each argument in turn null, 0, -1 or an object of a class it does not expect, the others
 * null or 0; an instance native on an instance made by the class's constructor without
 * arguments, where it has one. Whatever a call throws is its answer; the VM must survive them
 * all. Natives that end the VM, wait for ever when asked to, or make the calling thread unable
 * to touch the heap are left out (SKIP).
 * Usage: NativeFuzz <class>...; prints each native and the count of natives and calls.
 */
import java.lang.reflect.Constructor;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.Arrays;
import java.util.HashSet;
import java.util.Set;

public class NativeFuzz {
    private static final Set<String> SKIP = new HashSet<>(Arrays.asList(
            // End the VM.
            "java.lang.Shutdown.halt0",
            // Wait for ever when asked to: a notification, a pending reference, a need.
            "java.lang.Object.wait", "java.lang.ref.Reference.pending",
            "com.orvel.tarvosa.lang.MemoryReservationThread.performReservation",
            "javax.realtime.POSIXSignalHandler.waitForSignal",
            // Makes the calling thread one that must not touch the heap.
            "com.orvel.tarvosa.realtime.LowLevelRTSJ.setIsNoHeapThread"));

    public static void main(String[] args) throws Exception {
        int natives = 0, calls = 0;
        for (String name : args) {
            Class<?> c = Class.forName(name, false, NativeFuzz.class.getClassLoader());
            for (Method m : c.getDeclaredMethods()) {
                if (!Modifier.isNative(m.getModifiers())) continue;
                if (SKIP.contains(name + "." + m.getName())) continue;
                m.setAccessible(true);
                natives++;
                System.out.println(name + "." + m.getName() + Arrays.toString(m.getParameterTypes()));
                calls += fuzz(m);
            }
        }
        System.out.println(natives + " natives, " + calls + " calls");
    }

    private static int fuzz(Method m) {
        Class<?>[] types = m.getParameterTypes();
        int calls = 0;
        Object[][] choices = new Object[types.length][];
        for (int i = 0; i < types.length; i++) choices[i] = hostile(types[i]);
        if (types.length == 0) {
            call(m, new Object[0]);
            return 1;
        }
        for (int i = 0; i < types.length; i++) {
            for (Object value : choices[i]) {
                Object[] values = new Object[types.length];
                for (int k = 0; k < types.length; k++) values[k] = k == i ? value : choices[k][0];
                call(m, values);
                calls++;
            }
        }
        return calls;
    }

    private static Object[] hostile(Class<?> type) {
        if (type == boolean.class) return new Object[] {false, true};
        if (type == int.class) return new Object[] {0, -1};
        if (type == long.class) return new Object[] {0L, -1L};
        if (type == short.class) return new Object[] {(short) 0, (short) -1};
        if (type == byte.class) return new Object[] {(byte) 0, (byte) -1};
        if (type == char.class) return new Object[] {(char) 0, (char) -1};
        if (type == float.class) return new Object[] {0f, -1f};
        if (type == double.class) return new Object[] {0d, -1d};
        if (type == Object.class) return new Object[] {null, new int[0], "text"};
        if (type.isAssignableFrom(String.class)) return new Object[] {null, "text"};
        return new Object[] {null};
    }

    private static void call(Method m, Object[] values) {
        try {
            Object receiver = Modifier.isStatic(m.getModifiers()) ? null : blank(m.getDeclaringClass());
            m.invoke(receiver, values);
        } catch (InvocationTargetException e) {
            // The native's own answer.
        } catch (Throwable t) {
            // Refused before the call (or no blank instance): nothing reached the native.
        }
    }

    /** An instance made by the class's own constructor without arguments. */
    private static Object blank(Class<?> c) throws Exception {
        Constructor<?> k = c.getDeclaredConstructor();
        k.setAccessible(true);
        return k.newInstance();
    }
}

/*
 * Calls one declared method through reflection, private or not, with the arguments given as
 * words: null, true, false, an integer, "object" (a plain Object) or "text:..." (a String).
 * An instance method runs on an instance made by the class's constructor without arguments.
 * An exception the method throws leaves main uncaught; what it returns is printed.
 * Usage: CallNative <class> <method> [argument...]
 */
import java.lang.reflect.Constructor;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;

public class CallNative {
    public static void main(String[] args) throws Throwable {
        int count = args.length - 2;
        Method target = null;
        for (Method m : Class.forName(args[0]).getDeclaredMethods()) {
            if (m.getName().equals(args[1]) && m.getParameterCount() == count) target = m;
        }
        if (target == null) throw new NoSuchMethodException(args[0] + "." + args[1]);
        Class<?>[] types = target.getParameterTypes();
        Object[] values = new Object[count];
        for (int i = 0; i < count; i++) values[i] = value(args[i + 2], types[i]);
        target.setAccessible(true);
        Object receiver = null;
        if (!Modifier.isStatic(target.getModifiers())) {
            Constructor<?> make = target.getDeclaringClass().getDeclaredConstructor();
            make.setAccessible(true);
            receiver = make.newInstance();
        }
        try {
            System.out.println("returned " + target.invoke(receiver, values));
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }

    private static Object value(String word, Class<?> type) {
        if (word.equals("null")) return null;
        if (word.equals("object")) return new Object();
        if (word.startsWith("text:")) return word.substring(5);
        if (type == boolean.class) return Boolean.valueOf(word);
        long n = Long.parseLong(word);
        if (type == int.class) return (int) n;
        if (type == long.class) return n;
        if (type == short.class) return (short) n;
        if (type == byte.class) return (byte) n;
        if (type == char.class) return (char) n;
        if (type == float.class) return (float) n;
        if (type == double.class) return (double) n;
        return n;
    }
}

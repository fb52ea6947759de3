/*
 * Classes and reflection over the VM's member records: names, modifiers, members, construction,
 * enums, annotations, generic signatures, class values, the modifiers of array classes, the
 * count of redefinitions that the class library reads, and the inherited methods getMethods
 * gives.
 */
import java.lang.annotation.Retention;
import java.lang.annotation.RetentionPolicy;
import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.util.Arrays;
import java.util.List;

public class ReflectionBehaviour {
    @Retention(RetentionPolicy.RUNTIME)
    @interface Tag {
        String value();
    }

    enum Colour { RED, GREEN }

    private static class Hidden {
    }

    protected abstract static class Sheltered {
    }

    @Tag("sample")
    public static class Sample implements Comparable<Sample> {
        public int count = 7;
        private List<String> names;

        public Sample() {
        }

        public int twice(int x) {
            return 2 * x;
        }

        public int compareTo(Sample o) {
            return 0;
        }
    }

    interface Top {
        void m();
    }

    interface Left extends Top {
        void m();
    }

    interface Right extends Top {
        void m();
    }

    interface Both extends Left, Right {
    }

    interface DefaultTop {
        default void m() {
        }
    }

    interface DefaultLeft extends DefaultTop {
        default void m() {
        }
    }

    interface DefaultJoin extends DefaultLeft, DefaultTop {
    }

    static class Concrete implements Top {
        public void m() {
        }
    }

    static class ConcreteSub extends Concrete implements Left, Right {
    }

    /* The declaring classes of the public methods named m, sorted. */
    static String declarersOfM(Class<?> c) {
        List<String> found = new java.util.ArrayList<>();
        for (Method m : c.getMethods()) {
            if (m.getName().equals("m")) {
                found.add(m.getDeclaringClass().getSimpleName());
            }
        }
        java.util.Collections.sort(found);
        return c.getSimpleName() + " " + found;
    }

    static final ClassValue<String> UPPER = new ClassValue<String>() {
        protected String computeValue(Class<?> type) {
            return type.getSimpleName().toUpperCase();
        }
    };

    public static void main(String[] args) throws Exception {
        Class<?> c = Sample.class;
        System.out.println(c.getName() + " " + c.getSimpleName() + " " + c.getCanonicalName());
        System.out.println(c.isMemberClass() + " " + c.getDeclaringClass().getSimpleName() + " "
                + java.lang.reflect.Modifier.toString(c.getModifiers()));
        System.out.println(int.class + " " + int[].class.getName() + " " + String[][].class
                .getSimpleName() + " " + int[].class.getComponentType());
        // Array classes: the element's access (an inner class's own), abstract and final.
        for (Class<?> array : new Class<?>[] {Hidden[].class, Sheltered[][].class, Colour[].class,
                Sample[].class, int[].class}) {
            System.out.println(array.getSimpleName() + " "
                    + java.lang.reflect.Modifier.toString(array.getModifiers()));
        }
        Object o = c.newInstance();
        Field count = c.getField("count");
        Method twice = c.getMethod("twice", int.class);
        System.out.println(count.getInt(o) + " " + twice.invoke(o, 21));
        Field names = c.getDeclaredField("names");
        System.out.println(names.getGenericType() + " " + Arrays.toString(c.getGenericInterfaces()));
        System.out.println(c.getAnnotation(Tag.class).value() + " "
                + Arrays.toString(Colour.class.getEnumConstants()) + " "
                + Colour.valueOf("GREEN").ordinal());
        System.out.println(Class.forName("java.util.ArrayList").getSuperclass().getName() + " "
                + Runnable.class.isInterface() + " " + Number.class.isAssignableFrom(Integer.class)
                + " " + c.isInstance("no"));
        System.out.println(UPPER.get(c) + " " + UPPER.get(String.class));
        // The count of redefinitions, which the class library reads reflectively.
        Field redefined = Class.class.getDeclaredField("classRedefinedCount");
        redefined.setAccessible(true);
        redefined.setInt(c, redefined.getInt(c) + 1);
        System.out.println(java.lang.reflect.Modifier.toString(redefined.getModifiers()) + " "
                + redefined.getType() + " " + redefined.getName() + " " + redefined.getInt(c)
                + " " + c.getAnnotation(Tag.class).value());
        Runnable anonymous = new Runnable() {
            public void run() {
            }
        };
        System.out.println("[" + anonymous.getClass().getSimpleName() + "] "
                + anonymous.getClass().isAnonymousClass());
        // Two interfaces that both redeclare a method give it twice; a default hides its super
        // interface's; a class's concrete method hides the interfaces'.
        for (Class<?> type : new Class<?>[] {Both.class, DefaultJoin.class,
                ConcreteSub.class}) {
            System.out.println(declarersOfM(type));
        }
        try {
            Class.forName("no.such.Type");
        } catch (ClassNotFoundException e) {
            System.out.println("not found " + e.getMessage());
        }
    }
}

/*
 * Default serialVersionUIDs: the hash over a class's shape, where a static initializer of the
 * class's own counts and one of its superclass does not. Streams written by another Java 8 VM
 * only read back when every value is the same.
 */
import java.io.ObjectStreamClass;
import java.io.Serializable;

public class SerialUids {
    static class Plain implements Serializable {
        int value;
    }

    static class OwnInitializer implements Serializable {
        static final Object SHARED = new Object();
        int value;
    }

    static class InheritsInitializer extends OwnInitializer {
        long more;
    }

    static class BothInitializers extends OwnInitializer {
        static int counter = Integer.parseInt("7");
    }

    static class Failing implements Serializable {
        static final int VALUE = Integer.parseInt("not a number");
    }

    // Shapes the hash reads: member-class and interface modifiers, synthetic members (outer
    // instance, accessors, bridges, lambda bodies), every field and method modifier, and
    // serialVersionUID fields that count or do not.
    private static final class PrivateNested implements Serializable {
        private int hidden;

        private static int counter() {
            return 1;
        }
    }

    protected abstract static class ProtectedAbstract implements Serializable, Cloneable {
        protected abstract void run();
    }

    interface EmptyInterface extends Serializable {
    }

    public interface MethodInterface extends Serializable {
        void act();

        default int twice(int x) {
            return 2 * x;
        }
    }

    class Inner implements Serializable {
        int touch() {
            return new PrivateNested().hidden;
        }
    }

    static class Modifiers implements Serializable, Comparable<Modifiers> {
        public static final String NAME = "modifiers";
        private static final Object HIDDEN = new Object();
        private static int quiet;
        private transient int skipped;
        protected volatile long seen;
        private int[][] grid;

        public synchronized void locked() {
        }

        public native void nativeOne();

        public strictfp double exact(double d) {
            return d * 2;
        }

        private void hiddenMethod() {
        }

        public final void fixed(String s, java.util.List<?> l) {
        }

        public int compareTo(Modifiers o) {
            return 0;
        }

        Runnable task() {
            return () -> System.out.println(grid);
        }
    }

    static class IntUid implements Serializable {
        private static final int serialVersionUID = 77;
    }

    static class FloatUid implements Serializable {
        static final float serialVersionUID = 5f;
    }

    static class NonFinalUid implements Serializable {
        static long serialVersionUID = 9L;
    }

    enum WithBody {
        ONE {
            @Override
            int value() {
                return 1;
            }
        };

        abstract int value();
    }

    static final Serializable ANONYMOUS = new Serializable() {
        int field;
    };

    static Class<?> local() {
        class Local implements Serializable {
            final int value = 3;
        }
        return Local.class;
    }

    static final Class<?>[] SHAPES = {
        PrivateNested.class, ProtectedAbstract.class, EmptyInterface.class, MethodInterface.class,
        Inner.class, Modifiers.class, IntUid.class, FloatUid.class, NonFinalUid.class,
        WithBody.class, WithBody.ONE.getClass(), ANONYMOUS.getClass(), local()
    };

    // Loaded after its super class failed to initialise: still a serializable class.
    static class FailingSub extends Failing {
    }

    static void print(Class<?> c) {
        System.out.println(c.getName() + " " + ObjectStreamClass.lookup(c).getSerialVersionUID());
    }

    public static void main(String[] args) throws Exception {
        print(Plain.class);
        print(OwnInitializer.class);
        print(InheritsInitializer.class);
        print(BothInitializers.class);
        print(java.util.EnumSet.class);
        for (Class<?> c : SHAPES) {
            print(c);
            System.out.println("  modifiers " + Integer.toHexString(c.getModifiers()));
        }
        Class<?> failing = Class.forName("SerialUids$Failing", false, SerialUids.class.getClassLoader());
        for (int i = 0; i < 2; i++) {
            try {
                print(failing);
            } catch (Throwable e) {
                System.out.println(e.getClass().getName());
            }
        }
        Class<?> sub = Class.forName("SerialUids$FailingSub", false, SerialUids.class.getClassLoader());
        System.out.println("FailingSub serializable " + Serializable.class.isAssignableFrom(sub));
        for (int i = 0; i < 2; i++) {
            try {
                print(sub);
            } catch (Throwable e) {
                System.out.println(e);
            }
        }
    }
}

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

    static void print(Class<?> c) {
        System.out.println(c.getName() + " " + ObjectStreamClass.lookup(c).getSerialVersionUID());
    }

    public static void main(String[] args) throws Exception {
        print(Plain.class);
        print(OwnInitializer.class);
        print(InheritsInitializer.class);
        print(BothInitializers.class);
        print(java.util.EnumSet.class);
        Class<?> failing = Class.forName("SerialUids$Failing", false, SerialUids.class.getClassLoader());
        for (int i = 0; i < 2; i++) {
            try {
                print(failing);
            } catch (Throwable e) {
                System.out.println(e.getClass().getName());
            }
        }
    }
}

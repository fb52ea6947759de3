/*
 * Instructions whose resolution the interpreter keeps: each site runs many times so that its
 * later runs take the kept entry, then meets what the first runs never showed it: new receiver
 * classes (one loaded only after the site was warm, one after a site kept two classes in turn),
 * interface methods reached through a superclass and a default method, failing casts, classes
 * whose initialiser runs in another thread or failed, and constants that must stay the same
 * objects.
 */
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;

public class ResolutionCaches {
    static class Base {
        int value() {
            return 1;
        }
    }

    static class One extends Base {
        @Override
        int value() {
            return 10;
        }
    }

    static class Two extends Base {
        @Override
        int value() {
            return 100;
        }
    }

    static class Three extends One {
    }

    static class Four extends Base {
        @Override
        int value() {
            return 1000;
        }
    }

    static class Five extends Two {
        @Override
        int value() {
            return 10000;
        }
    }

    // Loaded by name only after the call sites below are warm.
    static class Late extends Base {
        @Override
        int value() {
            return 7;
        }
    }

    // Loaded by name only after a site kept One and Two.
    static class LatePair extends One {
        @Override
        int value() {
            return 70;
        }
    }

    interface Shape {
        int sides();

        default int corners() {
            return sides();
        }
    }

    static class Polygon {
        public int sides() {
            return 5;
        }
    }

    // Implements Shape through its superclass's public method.
    static class Pentagon extends Polygon implements Shape {
    }

    static class Triangle implements Shape {
        public int sides() {
            return 3;
        }

        public int corners() {
            return -3;
        }
    }

    // Takes corners() from Shape's default method.
    static class Square implements Shape {
        public int sides() {
            return 4;
        }
    }

    // Interfaces that lie at different pairs of their implementors' implements arrays: through
    // a superclass, a superinterface, and named again by a subclass.
    interface Near {
        default int near() {
            return 1;
        }
    }

    interface Far {
        default int far() {
            return 20;
        }
    }

    interface Farther extends Near {
        default int farther() {
            return 300 + near();
        }
    }

    static class Plain implements Near, Far {
    }

    static class Wide extends Plain implements Farther {
        public int far() {
            return 40;
        }
    }

    static class Wider extends Wide implements Far, Farther {
        public int near() {
            return 5;
        }
    }

    static int callNear(Near n) {
        return n.near();
    }

    static int callFar(Far f) {
        return f.far();
    }

    static int callFarther(Farther f) {
        return f.farther();
    }

    static int callValue(Base b) {
        return b.value();
    }

    static int callPair(Base b) {
        return b.value();
    }

    static int callCorners(Shape s) {
        return s.corners();
    }

    static String describe(Shape s) {
        return s.toString().substring(0, 6);
    }

    // One site seen by one, two, classes sharing an inherited method beside one that overrides
    // it, then many receiver classes, then a class loaded after it.
    static void virtualSites() throws Exception {
        Base[][] rounds = {
            {new One()},
            {new One(), new Two()},
            {new One(), new Three(), new Two()},
            {new One(), new Two(), new Three(), new Four(), new Five(), new Base()},
        };
        String[] names = {"monomorphic", "polymorphic", "inherited", "megamorphic"};
        for (int r = 0; r < rounds.length; r++) {
            long sum = 0;
            for (int i = 0; i < 3000; i++) sum += callValue(rounds[r][i % rounds[r].length]);
            System.out.println(names[r] + " " + sum);
        }
        Base late = (Base) Class.forName("ResolutionCaches$Late").newInstance();
        long sum = 0;
        for (int i = 0; i < 100; i++) sum += callValue(i % 2 == 0 ? late : rounds[0][0]);
        System.out.println("late class " + sum);
        pairSite(rounds[1]);
    }

    // A site that keeps two classes in turn, then meets a third loaded after it, one that
    // inherits the method of one of them, and the two again.
    static void pairSite(Base[] pair) throws Exception {
        Base late = (Base) Class.forName("ResolutionCaches$LatePair").newInstance();
        Base[][] rounds = {pair, {pair[0], pair[1], late}, {late, new Three()}, {pair[1], late}, pair};
        StringBuilder sums = new StringBuilder("pair site");
        for (Base[] round : rounds) {
            long sum = 0;
            for (int i = 0; i < 1000; i++) sum += callPair(round[i % round.length]);
            sums.append(' ').append(sum);
        }
        System.out.println(sums);
    }

    static void interfaceSites() {
        Shape[] shapes = {new Pentagon(), new Triangle(), new Square()};
        for (int k = 1; k <= shapes.length; k++) {
            long sum = 0;
            for (int i = 0; i < 3000; i++) sum += callCorners(shapes[i % k]);
            System.out.println("interface receivers " + k + " " + sum);
        }
        Plain[] plains = {new Plain(), new Wide(), new Wider()};
        long near = 0, far = 0, farther = 0;
        for (int i = 0; i < 3000; i++) {
            Plain p = plains[i % 3];
            near += callNear(p);
            far += callFar(p);
            if (p instanceof Farther) farther += callFarther((Farther) p);
        }
        System.out.println("interface pairs " + near + " " + far + " " + farther);
        Shape lambda = () -> 8;
        System.out.println("lambda " + callCorners(lambda) + " " + callCorners(shapes[0]));
        System.out.println("object method " + describe(new Square() {
            @Override
            public String toString() {
                return "square-ish";
            }
        }));
    }

    // checkcast and instanceof keep their answers per class: the site warmed with one class must
    // still fail for another, and null passes without resolving anything.
    static String cast(Object o) {
        try {
            Base b = (Base) o;
            return b == null ? "null" : "Base";
        } catch (ClassCastException e) {
            return "ClassCastException";
        }
    }

    static String castArray(Object o) {
        try {
            Base[] b = (Base[]) o;
            return b == null ? "null" : "Base[" + b.length + "]";
        } catch (ClassCastException e) {
            return "ClassCastException";
        }
    }

    static void typeChecks() {
        Object[] subjects = {new One(), new Three(), "text", null, new Five(), new Object()};
        for (int i = 0; i < 2000; i++) cast(subjects[0]);
        StringBuilder line = new StringBuilder("casts");
        for (Object o : subjects) line.append(' ').append(cast(o));
        System.out.println(line);
        Object[] arrays = {new One[2], new Base[1], new Object[3], new String[1], new int[4], null};
        for (int i = 0; i < 2000; i++) castArray(arrays[0]);
        line = new StringBuilder("array casts");
        for (Object o : arrays) line.append(' ').append(castArray(o));
        System.out.println(line);
        int shapes = 0;
        for (int i = 0; i < 2000; i++) shapes += subjects[i % 2] instanceof Base ? 1 : 0;
        line = new StringBuilder("instanceof " + shapes);
        for (Object o : subjects) {
            line.append(' ').append(o instanceof Base).append('/').append(o instanceof Shape);
        }
        for (Object o : arrays) line.append(' ').append(o instanceof Base[]);
        System.out.println(line);
    }

    // A cast site and an instanceof site whose object classes take turns: each class's answer,
    // yes or no, stays its own, and a failing cast keeps its message.
    static void typeTurns() {
        Object[] subjects = {new One(), "text", new Three(), new Pentagon(), new Object[0]};
        int casts = 0, shapes = 0;
        String message = null;
        for (int i = 0; i < 3000; i++) {
            Object o = subjects[i % subjects.length];
            try {
                casts += ((Base) o).value();
            } catch (ClassCastException e) {
                message = e.getMessage();
            }
            if (o instanceof Shape) shapes++;
        }
        System.out.println("type turns " + casts + " " + shapes + " " + message);
    }

    // Its initialiser lets the other thread in, then takes its time before the value is set.
    static final CountDownLatch slowStarted = new CountDownLatch(1);

    static class Slow {
        static int value;
        static int[] cells = new int[1];

        static {
            slowStarted.countDown();
            try {
                Thread.sleep(200);
            } catch (InterruptedException e) {
                throw new AssertionError(e);
            }
            value = 42;
            cells[0] = 43;
        }
    }

    static int readSlow() {
        return Slow.value;
    }

    static void storeSlow(int v) {
        Slow.value = v;
    }

    static void staticsWhileInitialising() throws Exception {
        int[] seen = new int[1];
        Thread initialiser = new Thread(() -> seen[0] = readSlow());
        initialiser.start();
        slowStarted.await();
        // The initialiser is running in the other thread: the read must wait for it.
        int first = readSlow();
        int cell = Slow.cells[0];
        initialiser.join();
        System.out.println("waiting read " + first + " " + cell + ", initialiser read " + seen[0]);
        long sum = 0;
        for (int i = 0; i < 1000; i++) {
            storeSlow(i);
            sum += readSlow();
        }
        System.out.println("later reads " + sum);
    }

    static class Broken {
        static int value = Integer.parseInt("not a number");
    }

    static String newBroken() {
        try {
            return "made " + new Broken();
        } catch (Throwable t) {
            return t.getClass().getName();
        }
    }

    static String getBroken() {
        try {
            return "read " + Broken.value;
        } catch (Throwable t) {
            return t.getClass().getName();
        }
    }

    static void failedInitialiser() {
        System.out.println("new " + newBroken() + " then " + newBroken() + " " + newBroken());
        System.out.println("getstatic " + getBroken() + " " + getBroken());
    }

    static String literal() {
        return "kept literal";
    }

    static Class<?> classLiteral() {
        return Three.class;
    }

    static Object array(int n) {
        return new Late[n];
    }

    static Object grid(int n) {
        return new Base[n][2];
    }

    static void constantsAndArrays() {
        boolean same = true;
        for (int i = 0; i < 1000; i++) same &= literal() == literal() && classLiteral() == Three.class;
        System.out.println("same constants " + same + " " + (literal() == "kept literal".intern())
                + " " + classLiteral().getName());
        List<String> made = new ArrayList<>();
        for (int n : new int[] {3, 0, 5, -1}) {
            try {
                made.add(array(n).getClass().getSimpleName() + ((Object[]) array(n)).length);
                made.add(((Object[][]) grid(n)).length + "x2");
            } catch (NegativeArraySizeException e) {
                made.add("NegativeArraySizeException");
            }
        }
        System.out.println("arrays " + made);
    }

    public static void main(String[] args) throws Exception {
        virtualSites();
        interfaceSites();
        typeChecks();
        typeTurns();
        staticsWhileInitialising();
        failedInitialiser();
        constantsAndArrays();
    }
}

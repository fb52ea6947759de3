package cls;

public interface Marker {
}
